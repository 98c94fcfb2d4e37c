# The version lives in project(VERSION); the changelog's newest entry must
# be for it, so that a release never ships with the changelog of another.
# Run as: cmake -DNEWS=NEWS.md -DVERSION=x.y.z -P news_names_the_version.cmake
file(STRINGS ${NEWS} headings REGEX "^## ")
list(GET headings 0 newest)
if(NOT newest MATCHES "^## ${VERSION} ")
  message(FATAL_ERROR "NEWS.md begins with '${newest}', not with version ${VERSION}")
endif()
message(STATUS "NEWS.md begins with ${VERSION}")

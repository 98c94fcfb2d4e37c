# The six commands must start as cheaply as ever: nothing in the program's
# libraries may run before main (no static constructors), bring iostreams,
# or bring the C++ runtime's exception machinery (operator new, unwinding
# through a destructor), whose start-up allocates a pool with a system call.
# Run as: cmake -DNM=... -DLIBRARIES="a;b" -P no_static_constructors.cmake
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} -C ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot list the symbols of ${library}")
  endif()
  string(REGEX MATCHALL "[^\n]*(_GLOBAL__sub_I|std::ios_base|std::basic_ostream)[^\n]*" found "${symbols}")
  if(found)
    message(FATAL_ERROR "${library} has static constructors or iostreams:\n${found}")
  endif()
  string(REGEX MATCHALL "[^\n]* U (_Unwind_Resume|__gxx_personality_v0|__cxa_[a-z_]*|operator new|operator delete)[^\n]*"
         found "${symbols}")
  if(found)
    message(FATAL_ERROR "${library} brings the exception runtime:\n${found}")
  endif()
endforeach()
message(STATUS "no static constructors, iostreams or exception runtime in ${LIBRARIES}")

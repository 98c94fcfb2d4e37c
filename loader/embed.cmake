# Writes the assembled turbo loaders as a C++ source: one array of bytes
# each, named after its variant, its size, and the clock and look it was
# assembled for. Run by the build:
#   cmake -DOUTPUT=FILE.cc -DVARIANTS=name:clock:look,... -DDIR=FOLDER -P embed.cmake
# where FOLDER holds turbo_NAME.bin for each name.
set(text "// Made by loader/embed.cmake from the assembled loader/turbo.asm: do not edit.\n")
string(APPEND text "#include \"tape/turbo_loader.h\"\n")
string(REPLACE "," ";" VARIANTS "${VARIANTS}")
foreach(variant IN LISTS VARIANTS)
  string(REPLACE ":" ";" variant "${variant}")
  list(GET variant 0 name)
  list(GET variant 1 clock)
  list(GET variant 2 look)
  file(READ "${DIR}/turbo_${name}.bin" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
  string(APPEND text "\nconst unsigned char kTurboLoaderBytes_${name}[${size}] = {\n    ${bytes}\n};\n")
  string(APPEND text
         "const LoaderBody kTurboLoader_${name} = {kTurboLoaderBytes_${name}, ${size}, ${clock}, ${look}};\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${text}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")

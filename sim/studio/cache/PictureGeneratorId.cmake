# Writes PictureGeneratorId.h: a hash of the picture generators' sources (one path a line in
# SOURCES) and of the compiler, which names the generators in every key of the picture cache.
#   cmake -DSOURCES=<list file> -DOUTPUT=<header> -DCOMPILER=<id and version> -P PictureGeneratorId.cmake
file(STRINGS "${SOURCES}" files)
set(all "${COMPILER}")
foreach(source IN LISTS files)
  file(SHA256 "${source}" hash)
  string(APPEND all " ${hash}")
endforeach()
string(SHA256 id "${all}")
string(SUBSTRING "${id}" 0 16 id)
file(WRITE "${OUTPUT}" "#pragma once\n// Written by the build from the picture generators' sources.\n#define TETHRIX_PICTURE_GENERATOR_ID \"${id}\"\n")

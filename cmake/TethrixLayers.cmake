# What `make layers` (scripts/check-layers --symbols) reads of a build beside CMake's code model,
# which names every target's sources and link line but not the libraries each target names itself.
# The layer check's own test builds its small trees with these too.

# Writes OUT: each target that names libraries to link, then those libraries (for an interface
# library, those it passes on), tab-separated, one target a line.
function(tethrix_write_link_libraries out)
  set(lines "")
  set(dirs "${PROJECT_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(libraries ${target} LINK_LIBRARIES)
      endif()
      if(libraries)
        # The marks of a call from another folder are not libraries.
        list(FILTER libraries EXCLUDE REGEX "^::@")
        list(JOIN libraries "\t" libraries)
        string(APPEND lines "${target}\t${libraries}\n")
      endif()
    endforeach()
  endwhile()
  file(WRITE "${out}" "${lines}")
endfunction()

# The file of each binary that ships (those of the targets given that this build makes), one a line,
# for `make layers`, which checks that each is built and carries nothing of a test.
function(tethrix_write_shipped_binaries out)
  set(lines "")
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      string(APPEND lines "$<TARGET_FILE:${target}>\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT "${out}" CONTENT "${lines}")
endfunction()

# What `make layers` (scripts/check-layers --symbols) reads of a build beside CMake's code model and
# compile database, which give every target's sources, compilations and link line but not the
# libraries each target names itself. The layer check's own test builds its small trees with these too.

# Writes OUT when the build is generated: a line for each target of the build, tab-separated, with
# its name and every library it names to link, for itself (LINK_LIBRARIES) and for its users
# (INTERFACE_LINK_LIBRARIES), each generator expression evaluated as the build evaluates it. Lines
# that start with @ give what the check resolves names through: "@imported <name>" for each
# imported target, "@alias <name> <target>" for each alias among the names.
function(tethrix_write_link_libraries out)
  set(lines "")
  set(written "")
  set(dirs "${PROJECT_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(imported DIRECTORY "${dir}" PROPERTY IMPORTED_TARGETS)
    foreach(target IN LISTS imported)
      string(APPEND lines "@imported\t${target}\n")
    endforeach()
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      set(properties INTERFACE_LINK_LIBRARIES)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(PREPEND properties LINK_LIBRARIES)
      endif()
      set(named "")
      foreach(property IN LISTS properties)
        get_target_property(libraries ${target} ${property})
        if(libraries)
          list(APPEND written ${libraries})
        endif()
        list(APPEND named "$<TARGET_PROPERTY:${target},${property}>")
      endforeach()
      string(APPEND lines "${target}\t$<JOIN:$<TARGET_GENEX_EVAL:${target},${named}>,\t>\n")
    endforeach()
  endwhile()
  # Every word of the names as written, also inside generator expressions, that is an alias.
  string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" words "${written}")
  list(REMOVE_DUPLICATES words)
  foreach(word IN LISTS words)
    if(TARGET ${word})
      get_target_property(aliased ${word} ALIASED_TARGET)
      if(aliased)
        string(APPEND lines "@alias\t${word}\t${aliased}\n")
      endif()
    endif()
  endforeach()
  file(GENERATE OUTPUT "${out}" CONTENT "${lines}")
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

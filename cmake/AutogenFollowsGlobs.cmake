# CMake 3.25's AUTOMOC under Ninja re-runs moc for a target only when a file it already
# knew changes, so a QObject header added through a CONFIGURE_DEPENDS glob stays unseen
# (undefined staticMetaObject at link time) until a clean build. The re-glob that notices
# a new file re-runs this configure step; when a target's source list differs from the
# last one, its autogen stamp is removed so the next build runs moc over the new list.
function(korvelo_autogen_follows_sources directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(list_file "${CMAKE_BINARY_DIR}/autogen-sources/${target}.txt")
    set(previous "")
    if(EXISTS "${list_file}")
      file(READ "${list_file}" previous)
    endif()
    if(NOT previous STREQUAL "${sources}")
      file(WRITE "${list_file}" "${sources}")
      get_target_property(binary_dir ${target} BINARY_DIR)
      file(REMOVE "${binary_dir}/${target}_autogen/timestamp")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    korvelo_autogen_follows_sources("${subdirectory}")
  endforeach()
endfunction()

korvelo_autogen_follows_sources("${PROJECT_SOURCE_DIR}")

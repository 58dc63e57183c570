# The program's version, from one place: the project's version, and where the source is a
# git checkout that is not at that version's tag ("v" and the version), the commits since
# the tag (or since the start) and the commit's short name, as in "0.1.0+git1234.g0f11b94".
# The build folder is configured again whenever the checkout's HEAD moves.
function(korvelo_version out_version)
  set(version ${PROJECT_VERSION})
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --long --match v${PROJECT_VERSION}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE no_tag ERROR_QUIET)
    if(no_tag)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      set(described "v${PROJECT_VERSION}-${count}-g${commit}")
    endif()
    if(described MATCHES "-([0-9]+)-(g[0-9a-f]+)$" AND NOT CMAKE_MATCH_1 STREQUAL "0")
      set(version "${PROJECT_VERSION}+git${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(EXISTS ${git_dir}/logs/HEAD)
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
    endif()
  endif()
  set(${out_version} ${version} PARENT_SCOPE)
endfunction()

korvelo_version(KORVELO_VERSION)

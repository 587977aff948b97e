# Included by the top-level CMakeLists.txt in the sanitizer build. Once every
# target is defined, each program gets keep_libraries_loaded.cpp, and exports
# its dlclose so that libraries loaded at run time call it too.
function(quimbleroo_keep_libraries_loaded directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/keep_libraries_loaded.cpp)
      target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    quimbleroo_keep_libraries_loaded(${subdirectory})
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL quimbleroo_keep_libraries_loaded ${PROJECT_SOURCE_DIR})

# Everything every target of ours shares: the language level, warnings,
# Qt's safety macros and, when asked for, the sanitizers.
add_library(txtmerge_common INTERFACE)
target_compile_features(txtmerge_common INTERFACE cxx_std_20)
target_compile_options(txtmerge_common INTERFACE -Wall -Wextra -Wpedantic
                       $<$<BOOL:${TXTMERGE_WERROR}>:-Werror>)
target_compile_definitions(txtmerge_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_STRICT_ITERATORS
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)

if(TXTMERGE_SANITIZE)
  list(JOIN TXTMERGE_SANITIZE "," _sanitizers)
  target_compile_options(txtmerge_common INTERFACE
    -fsanitize=${_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(txtmerge_common INTERFACE -fsanitize=${_sanitizers})
endif()

# One library per source folder; its files are picked up by pattern so that
# adding a unit never means editing a list.
function(txtmerge_folder_library name)
  file(GLOB _sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC txtmerge_common)
endfunction()

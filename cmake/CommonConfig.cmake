# One interface target carries the language level, warnings and defines for every target.
add_library(vz_common INTERFACE)
target_compile_features(vz_common INTERFACE cxx_std_17)
target_compile_options(vz_common INTERFACE
    -Wall -Wextra -Wpedantic
    # Rankings must come out bit-identical on every machine: no contraction into fused
    # multiply-add and no fast-math reassociation.
    -ffp-contract=off -fno-fast-math)
target_compile_definitions(vz_common INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_DISABLE_DEPRECATED_BEFORE=0x060400
    VZ_VERSION="${PROJECT_VERSION}")

# Each folder is one static library made of the sources listed in its CMakeLists.txt:
#   vz_folder_library(NAME SOURCES a.cpp a.h ... LINKS lib ...)
function(vz_folder_library name)
    cmake_parse_arguments(PARSE_ARGV 1 _arg "" "" "SOURCES;LINKS")
    add_library(${name} STATIC ${_arg_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC vz_common ${_arg_LINKS})
endfunction()

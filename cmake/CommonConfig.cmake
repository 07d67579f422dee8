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

# Hardening of every program: stack protector, read-only relocations bound at start, and (in the
# optimised builds, where glibc can check them) the fortified string and memory functions. The
# programs are position-independent executables (CMAKE_POSITION_INDEPENDENT_CODE, top level).
target_compile_options(vz_common INTERFACE -fstack-protector-strong)
target_compile_definitions(vz_common INTERFACE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
target_link_options(vz_common INTERFACE LINKER:-z,relro LINKER:-z,now)

# lld links the many test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VZ_HAVE_LLD)
if(VZ_HAVE_LLD)
    target_link_options(vz_common INTERFACE -fuse-ld=lld)
endif()

# Each library is compiled as a few large sources that include several of its own (a unity
# build): the toolkit's headers, the precompiled header and the templates they instantiate cost
# every compiled source again, and there are many small ones. A source with a name of its own
# that another source of the same library also defines (a helper in an anonymous namespace) is
# left out and compiled alone: set_source_files_properties(a.cpp PROPERTIES
# SKIP_UNITY_BUILD_INCLUSION ON) in its folder's CMakeLists.txt. VZ_UNITY_BUILD=OFF compiles
# every source alone (scripts/tidy does, to check each one).
option(VZ_UNITY_BUILD "Compile each library's sources together, a few at a time" ON)
set(VZ_UNITY_BATCH_SIZE 8 CACHE STRING "Sources of a library compiled together in a unity build")
function(vz_unity_build target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${VZ_UNITY_BUILD}
        UNITY_BUILD_BATCH_SIZE ${VZ_UNITY_BATCH_SIZE})
endfunction()

# Each folder is one static library made of the sources listed in its CMakeLists.txt:
#   vz_folder_library(NAME SOURCES a.cpp a.h ... LINKS lib ...)
function(vz_folder_library name)
    cmake_parse_arguments(PARSE_ARGV 1 _arg "" "" "SOURCES;LINKS")
    add_library(${name} STATIC ${_arg_SOURCES})
    vz_unity_build(${name})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC vz_common ${_arg_LINKS})
endfunction()

# The toolkit's and the JSON library's headers take most of the compile time of every source:
# the ones most sources include are precompiled once per kind of target. Whole modules (<QtCore>,
# <QtWidgets>) would make a header of hundreds of megabytes that costs every source seconds to
# load. A target's precompiled header is made with its own defines, so one is shared only between
# targets that link the same Qt modules.
set(VZ_PCH_CORE <nlohmann/json.hpp> <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QObject>
    <QString> <QStringList> <algorithm> <functional> <memory> <optional> <string> <vector>)
set(VZ_PCH_WIDGETS ${VZ_PCH_CORE} <QApplication> <QLabel> <QLineEdit> <QPushButton> <QSpinBox>
    <QTabWidget> <QListWidget> <QBoxLayout> <QWidget>)
set(VZ_PCH_TEST <QTest> <QTemporaryDir>)

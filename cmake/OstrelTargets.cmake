# Target helpers shared by every subsystem folder.
#
# The layering is fixed here, once: a subsystem may link only the subsystems listed for it.
# The script engine depends on nothing else of ours, and the virtual machine never on the
# compiler; host-function libraries sit on platform and ui; bindings and host on top.
set(OSTREL_ALLOWED_platform     "")
set(OSTREL_ALLOWED_engine_vm    "")
set(OSTREL_ALLOWED_engine_front engine_vm)
set(OSTREL_ALLOWED_engine_script engine_vm engine_front)
set(OSTREL_ALLOWED_ui           platform)
set(OSTREL_ALLOWED_storage      platform ui)
set(OSTREL_ALLOWED_hostlib      platform ui storage)
set(OSTREL_ALLOWED_net          platform ui storage hostlib)
set(OSTREL_ALLOWED_dialogs      platform ui storage)
set(OSTREL_ALLOWED_bindings     engine_vm engine_front engine_script platform ui storage)
set(OSTREL_ALLOWED_host         engine_vm engine_front engine_script platform ui storage hostlib net dialogs bindings)
set(OSTREL_ALLOWED_launcher     platform ui storage host)

function(ostrel_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(OSTREL_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

# ostrel_library(NAME SOURCES ... [DEPENDS subsystem ...] [LIBS external ...])
# Creates the static library ostrel_<NAME> with public headers under include/.
function(ostrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
  if(NOT DEFINED OSTREL_ALLOWED_${name})
    message(FATAL_ERROR "ostrel_library: '${name}' is not a known subsystem; add it to the layering")
  endif()
  set(allowed ${OSTREL_ALLOWED_${name}})
  foreach(dep IN LISTS ARG_DEPENDS)
    if(NOT dep IN_LIST allowed)
      message(FATAL_ERROR "ostrel_library: '${name}' may not depend on '${dep}' (allowed: ${allowed})")
    endif()
  endforeach()
  add_library(ostrel_${name} STATIC ${ARG_SOURCES})
  target_include_directories(ostrel_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                            PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(ostrel_${name} PUBLIC ostrel_${dep})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(ostrel_${name} PRIVATE ${ARG_LIBS})
  endif()
  ostrel_warnings(ostrel_${name})
endfunction()

# ostrel_lazy_library(TARGET IMPORTED DEFINE): lets TARGET compile against the headers of
# the imported library target IMPORTED without linking it, for use through
# ostrel/platform/LazyLibrary.h, and defines DEFINE as the library's soname, read from the very
# file the package search found, so the name matches the installed library on any system (also
# kept as the global property DEFINE).
function(ostrel_lazy_library target imported define)
  get_target_property(type ${imported} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")  # pkg-config targets list the library files they link
    get_target_property(files ${imported} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(files ${imported} LOCATION)
  endif()
  list(GET files 0 file)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${file}" OUTPUT_VARIABLE headers ERROR_VARIABLE error)
  if(NOT headers MATCHES "\n *SONAME +([^\n ]+)")
    message(FATAL_ERROR "ostrel_lazy_library: no soname in ${file} (of ${imported}): ${error}")
  endif()
  set(soname ${CMAKE_MATCH_1})
  message(STATUS "${imported} is loaded on first use as ${soname}")
  set_property(GLOBAL PROPERTY ${define} ${soname})  # for tests that need the name
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${imported},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE ${define}="${soname}"
                                           $<TARGET_PROPERTY:${imported},INTERFACE_COMPILE_DEFINITIONS>)
endfunction()

# ostrel_fuzz_coverage(TARGET): with -DOSTREL_FUZZ=ON, a library the fuzz targets exercise gets the
# fuzzer's coverage instrumentation, so the fuzzer is guided by the branches it reaches inside it
# (the fuzz executables themselves add the fuzzer's main).
function(ostrel_fuzz_coverage target)
  if(OSTREL_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# ostrel_test(NAME SOURCES ... LIBS ...): one GoogleTest executable, its cases registered with CTest.
function(ostrel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  ostrel_warnings(${name})
  if(OSTREL_TEST_PER_CASE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "OSTREL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "OSTREL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  endif()
endfunction()

if(OSTREL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "OSTREL_FUZZ needs clang (configure with CXX=clang++)")
endif()

if(OSTREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Programs carry their own copy of the C++ runtime: loading it as a shared library costs about
# 2 ms of relocation at every start, as much as the rest of an empty script's run. The desktop
# module and Qt keep the shared one; they meet our code only through the exported component
# layer, and an exception that crosses is caught on one side and thrown again on the other (the
# widget-set tests raise through it). The sanitizer runtime intercepts the C++ runtime's throw,
# which it can only do in the shared library.
if(NOT OSTREL_SANITIZE)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-static-libstdc++>)
endif()

# ostrel_desktop_host(TARGET): a program that loads the desktop module (ui/qt) exports the
# component layer's symbols, which the module calls back into; nothing else is exported.
function(ostrel_desktop_host target)
  target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${PROJECT_SOURCE_DIR}/ui/qt/host_exports.list")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/ui/qt/host_exports.list)
endfunction()

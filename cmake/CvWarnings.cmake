# Build flags applied to every target of ours:
#   cv_warnings     the warnings (errors with CV_WERROR) and the debug-build library assertions
#   cv_sanitize     AddressSanitizer and UndefinedBehaviorSanitizer when CV_SANITIZE is on
#   cv_build_flags  both; what the app, its libraries and its tests link
# Build-time tools link cv_warnings alone, so they run uninstrumented in sanitizer builds.
add_library(cv_warnings INTERFACE)
# GCC 12's optimiser reports overlapping copies, oversized bounds, pointer overflows and
# uninitialised members in std::string's inlined copies that cannot happen ("f" +
# std::to_string(n), char_traits::copy); the false reports stop every optimised build with -Werror.
set(cv_gcc12_optimised "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<NOT:$<CONFIG:Debug>>>")
target_compile_options(cv_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override
  $<$<BOOL:${CV_WERROR}>:-Werror>
  $<${cv_gcc12_optimised}:-Wno-restrict -Wno-stringop-overflow -Wno-array-bounds -Wno-maybe-uninitialized>)
target_compile_definitions(cv_warnings INTERFACE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)

add_library(cv_sanitize INTERFACE)
if(CV_SANITIZE)
  target_compile_options(cv_sanitize INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(cv_sanitize INTERFACE -fsanitize=address,undefined)
endif()

add_library(cv_build_flags INTERFACE)
target_link_libraries(cv_build_flags INTERFACE cv_warnings cv_sanitize)

# Puts a shared library of ours into the bundle's lib/ folder.
function(cv_bundle_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CV_BUNDLE_LIB_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

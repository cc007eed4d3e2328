# Compiler warnings and the optional sanitizer build, applied to every target of ours.
add_library(cv_build_flags INTERFACE)
target_compile_options(cv_build_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override)
target_compile_definitions(cv_build_flags INTERFACE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
if(CV_SANITIZE)
  target_compile_options(cv_build_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(cv_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# Puts a shared library of ours into the bundle's lib/ folder.
function(cv_bundle_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CV_BUNDLE_LIB_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

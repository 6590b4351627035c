# What the native and the browser builds share: the warnings-as-errors switch (the ci presets set
# it; the environment gives only the default of a new build folder), ccache when there is one, and
# the warnings every file is built with. Each build adds its own flags after including this.
if(DEFINED ENV{TWINSTACK_WERROR})
  set(_werror_default $ENV{TWINSTACK_WERROR})
else()
  set(_werror_default OFF)
endif()
option(TWINSTACK_WERROR "Treat warnings as errors" ${_werror_default})

# A launcher given on the command line (a timing wrapper, say) is kept.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(TWINSTACK_WERROR)
  add_compile_options(-Werror)
endif()

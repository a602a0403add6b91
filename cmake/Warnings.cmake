# One place for the warning flags every target of ours gets.
add_library(lunetta_warnings INTERFACE)
target_compile_options(lunetta_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${LUNETTA_WERROR}>:-Werror>)

# The worked example of docs/adding-content.md: a view, a way to it, an
# object that gives a new item, a recipe and a hint row, added as data
# only. Played from a fresh install to the ending, and searched by the
# proof tool (with its item made unobtainable, too).
add_test(NAME content_example.walkthrough
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/content-example/walkthrough.sh ${CMAKE_BINARY_DIR}
          ${CMAKE_BINARY_DIR}/drive-work/content_example)
add_test(NAME content_example.search
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/content-example/planted_gap.sh ${CMAKE_BINARY_DIR} ${KEL_PROOF_BOUND})
set_tests_properties(content_example.walkthrough content_example.search PROPERTIES TIMEOUT 300)

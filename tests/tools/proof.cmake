# The proof tools: the full solvability search of the shipped game, a
# bounded one with every state saved, restarted and continued (a few
# through real processes), a bounded one with every shortcut of the search
# checked against the long way (restores in the view against loads, taps
# over a selection and taps answered by the plain tap against taps played),
# planted faults that the search must find with their paths, and a short soak.
# Under the sanitizers a step costs some ten times as much: the first
# states only, there, for what the plain build searches in full.
if(KEL_SANITIZE)
  set(KEL_PROOF_BOUND 3000)
else()
  set(KEL_PROOF_BOUND 0)
endif()
add_test(NAME proof.search_full
  COMMAND bash -c "exec $<TARGET_FILE:kelvarro-proof> search --max-states ${KEL_PROOF_BOUND} --jobs $(( $(nproc) < 8 ? $(nproc) : 8 ))")
add_test(NAME proof.search_bounded
  COMMAND kelvarro-proof search --max-states 400 --round-trip --process-sample 4)
add_test(NAME proof.search_checked
  COMMAND kelvarro-proof search --max-states 1500 --check-restores)
add_test(NAME proof.planted_softlock
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/tools/proof_planted.sh ${CMAKE_BINARY_DIR})
add_test(NAME proof.soak_reduced
  COMMAND kelvarro-proof soak --taps 20000 --kills 20
          --walkthrough ${PROJECT_SOURCE_DIR}/tests/drive/walkthrough_full.drive)
set_tests_properties(proof.search_full proof.search_bounded proof.search_checked proof.planted_softlock
  proof.soak_reduced PROPERTIES TIMEOUT 300)
# The drive scripts of the crash check, kills and all, played in the game.
add_test(NAME proof.crash_replay
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/tools/crash_replay.sh ${CMAKE_BINARY_DIR})
set_tests_properties(proof.crash_replay PROPERTIES TIMEOUT 300)
# A planted lock-up: the soak catches it and shrinks it to a drive script.
add_test(NAME proof.soak_planted
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/tools/proof_soak_planted.sh ${CMAKE_BINARY_DIR})
set_tests_properties(proof.soak_planted PROPERTIES TIMEOUT 300)
# The search's rules for taking records as one state.
kel_test(proof_test SOURCES ${T}/tools/*.cpp ${T}/support/ContentEnvironment.cpp LINKS kel_proof)

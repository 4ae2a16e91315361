# The session's suite. The login tests play against the simulated game world
# in process, its payload codec standing in for the codec peer.
wz3_test_suite(session LINKS wz3_session wz3_sim_world)
# The ownership tables of docs/architecture.md are read from the source tree.
if(TARGET wz3_session_tests)
  target_compile_definitions(wz3_session_tests PRIVATE WZ3_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

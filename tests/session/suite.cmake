# The session's suite. The login tests play against the simulated game world
# in process, its payload codec standing in for the codec peer.
wz3_test_suite(session LINKS wz3_session wz3_sim_world)

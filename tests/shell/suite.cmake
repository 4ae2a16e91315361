# The shell against real parts: the codec peer as a process (built first, see
# tests/CMakeLists.txt) and the simulated world's web side in process.
wz3_test_suite(shell LINKS wz3_shell wz3_sim_web)

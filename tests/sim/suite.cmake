# The simulated game world, in process and as the wz3-sim process.
wz3_test_suite(sim LINKS wz3_sim_world wz3_shell)
if(TARGET wz3_sim_tests)
  add_dependencies(wz3_sim_tests wz3-sim)
endif()

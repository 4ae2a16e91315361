# The web side against the simulated world's web server, in process.
wz3_test_suite(resources LINKS wz3_resources wz3_sim_web)

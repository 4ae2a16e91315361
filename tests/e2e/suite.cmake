# End-to-end: the client's protocol layer against the real wz3-codec and
# wz3-sim processes. The payload codec is linked only to make a game data
# file, as the content server would hand it out.
# The webhook receivers of the notification tests are cpp-httplib servers.
wz3_test_suite(e2e LINKS wz3_protocol wz3_shell wz3_payload_codec wz3_sim_web)
if(TARGET wz3_e2e_tests)
  add_dependencies(wz3_e2e_tests wz3-codec wz3-sim)
endif()
# The client itself, started as `wz3 --headless`.
if(TARGET wz3_e2e_tests AND TARGET wz3)
  add_dependencies(wz3_e2e_tests wz3)
endif()
# Every executable answers --help.
if(TARGET wz3_e2e_tests AND TARGET wz3-gamedata-gen)
  add_dependencies(wz3_e2e_tests wz3-gamedata-gen)
endif()
if(TARGET wz3_e2e_tests AND TARGET wz3-soak)
  add_dependencies(wz3_e2e_tests wz3-soak)
  # A smoke run of the soak driver, seconds long: two accounts, a quarter
  # hour of server time, no faults. The soak itself (scripts/soak.sh) is no
  # part of the suite.
  add_test(NAME soak_smoke COMMAND wz3-soak --accounts 2 --hours 0.25 --scale 180 --no-faults)
  set_tests_properties(soak_smoke PROPERTIES TIMEOUT 120)
endif()
if(TARGET wz3_e2e_tests AND TARGET wz3-screenshots)
  add_dependencies(wz3_e2e_tests wz3-screenshots)
endif()
# A later build of the client, published by the program update tests.
if(TARGET wz3_e2e_tests AND TARGET wz3-next)
  add_dependencies(wz3_e2e_tests wz3-next)
endif()

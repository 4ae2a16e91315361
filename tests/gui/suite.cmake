# The window and the pages, driven through their real widgets on the offscreen
# platform, over real sessions and the small generated game data set.
if(TARGET wz3_gui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  # wz3_sim_web brings cpp-httplib, for a webhook receiver on loopback.
  wz3_test_suite(gui LINKS wz3_gui wz3_gamedata_gen wz3_sim_web Qt6::Test)
endif()

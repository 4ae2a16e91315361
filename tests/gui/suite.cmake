# The window and the pages, driven through their real widgets on the offscreen
# platform, over real sessions and the small generated game data set.
if(TARGET wz3_gui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  wz3_test_suite(gui LINKS wz3_gui wz3_gamedata_gen Qt6::Test)
endif()

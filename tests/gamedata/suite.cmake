# The configuration tables are tested against the synthetic game data set.
wz3_test_suite(gamedata LINKS wz3_gamedata wz3_gamedata_gen)

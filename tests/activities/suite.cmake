# The activity groups run on real sessions against the small generated game
# data set.
wz3_test_suite(activities LINKS wz3_activities wz3_gamedata_gen)

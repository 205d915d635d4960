# The finish page: setup.log, the shortcuts, the read-me and the program.
target_sources(setup_app PRIVATE Step5.cpp)

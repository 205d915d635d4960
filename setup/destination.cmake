# The destination page and the folder browser it opens.
target_sources(setup_app PRIVATE Step3.cpp FolderBrowser.cpp)

# The destination page and the folder browser it opens.
target_sources(setup_wizard PRIVATE Step3.cpp FolderBrowser.cpp)

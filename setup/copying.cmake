# The copying page and the installation run.
target_sources(setup_app PRIVATE Step4.cpp)

# Embeds the copy animation (AVI 131) into a program or test.
function(setup_add_copy_animation target)
  suite_add_resource(${target} TYPE AVI ID 131 FILE ${CONTROLS_COPY_AVI} DEPENDS controls_artwork)
endfunction()

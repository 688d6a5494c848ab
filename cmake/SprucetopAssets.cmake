# sprucetop_assets(TARGET DIR): the target TARGET makes the files Sprucetop
# opens from the directory it runs in (splash1.jpg, icona.jpg and
# sounds/*.wav) in DIR, beside tolvin.exe.
function(sprucetop_assets target dir)
  set(outputs ${dir}/splash1.jpg ${dir}/icona.jpg ${dir}/sounds/break.wav ${dir}/sounds/error.wav)
  add_custom_command(OUTPUT ${outputs}
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/make-sprucetop-assets ${dir}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-sprucetop-assets
    COMMENT "Making Sprucetop's pictures and sounds in ${dir}")
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

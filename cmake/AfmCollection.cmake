# afm_collection(TARGET DIR): the target TARGET makes the "afm" collection in
# DIR/collects/afm, the PostScript font metrics that the start-up finds
# beside an executable in DIR, from the metric files of the fonts that
# ghostscript draws those fonts with (installed by ./setup).
set(URW_FONTS_DIR /usr/share/fonts/type1/urw-base35)
function(afm_collection target dir)
  set(stamp ${dir}/collects/afm/Times-Roman.afm)
  add_custom_command(OUTPUT ${stamp}
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/make-afm-collection ${URW_FONTS_DIR} ${dir}/collects/afm
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-afm-collection
    COMMENT "Making the afm collection in ${dir}")
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()

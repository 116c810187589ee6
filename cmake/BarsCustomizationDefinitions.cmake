# The customization dialogs' stored definitions: kept as text under
# resources/bars_customization and converted to the binary component stream at
# build time by streamconv (which must be defined before this file is included),
# into LANZE_CUSTOMIZATION_DEFINITIONS_DIR, which the layer's resource script
# finds through its include path.
include_guard(GLOBAL)
_lanze_wine_prefix_target()
lanze_build_tool(converter converter_dep streamconv)
set(outputs)
foreach(name IN ITEMS dxBarCustomCustomizationForm dxBarCustomizationForm dxBarNameEd dxBarItemEd dxBarAddGroupItemsEd dxBarPopupMenuEd)
  set(text ${CMAKE_SOURCE_DIR}/resources/bars_customization/${name}.txt)
  set(bin ${LANZE_CUSTOMIZATION_DEFINITIONS_DIR}/${name}.bin)
  add_custom_command(OUTPUT ${bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LANZE_CUSTOMIZATION_DEFINITIONS_DIR}
    COMMAND sh ${LANZE_STORED_DEFINITIONS_RUNNER} ${bin}.log ${converter} --to-binary ${text} ${bin}
    DEPENDS ${text} ${converter_dep} ${LANZE_STORED_DEFINITIONS_RUNNER}
    COMMENT "Converting stored definition ${name}"
    VERBATIM)
  list(APPEND outputs ${bin})
endforeach()
add_custom_target(bars_customization_definitions DEPENDS ${outputs})
add_dependencies(bars_customization_definitions wine_prefix)

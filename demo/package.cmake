# The signed demo package and the test package variants, built in the win32 tree from the setup
# program (target valmox2-setup), the stand-ins and the demo texts, with the host tools in
# VX_HOST_TOOLS (vx-pack, vx-sign, vx-tamper).
#
#   bin/valmox2-setup-demo.exe   target valmox2-setup-demo (in ALL)
#   test-packages/<variant>.exe  target valmox2-test-packages (in ALL; variants in
#                                tools/make-test-packages.sh)
#   certs/                       throwaway test CA and signers, made at build time
if(NOT VX_HOST_TOOLS)
  message(FATAL_ERROR "demo/package.cmake needs VX_HOST_TOOLS (the host tree's bin folder)")
endif()
if(NOT TARGET valmox2-setup)
  message(FATAL_ERROR "demo/package.cmake needs the target valmox2-setup")
endif()

set(vx_demo_src ${CMAKE_SOURCE_DIR}/demo)
set(vx_demo_bin ${CMAKE_BINARY_DIR}/bin)
set(vx_demo_certs ${CMAKE_BINARY_DIR}/certs)
set(vx_demo_unsigned ${CMAKE_BINARY_DIR}/packages/valmox2-setup-demo.unsigned.exe)
set(vx_demo_package ${vx_demo_bin}/valmox2-setup-demo.exe)
set(vx_test_packages_dir ${CMAKE_BINARY_DIR}/test-packages)

set(vx_demo_texts license.rtf license-sha2.txt license-xxhash.txt license-qrcode.txt)
set(vx_demo_entries)
set(vx_demo_files)
foreach(text ${vx_demo_texts})
  list(APPEND vx_demo_entries ${text}=${vx_demo_src}/${text})
  list(APPEND vx_demo_files ${vx_demo_src}/${text})
endforeach()
list(APPEND vx_demo_entries
  valmox2.exe,32=${vx_demo_bin}/valmox2.exe
  valmox2.exe,64=${vx_demo_bin}/x64/valmox2.exe
  uninstall.exe=${vx_demo_bin}/uninstall.exe)
list(APPEND vx_demo_files ${vx_demo_bin}/valmox2.exe ${vx_demo_bin}/x64/valmox2.exe ${vx_demo_bin}/uninstall.exe)

set(vx_demo_signers ca norvane delmarch norvane-lower other-cn other-country)
set(vx_demo_cert_files)
foreach(signer ${vx_demo_signers})
  list(APPEND vx_demo_cert_files ${vx_demo_certs}/${signer}.pem ${vx_demo_certs}/${signer}.key)
endforeach()
add_custom_command(OUTPUT ${vx_demo_cert_files}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/certs/make-test-certs.sh ${vx_demo_certs}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/certs/make-test-certs.sh
  COMMENT "Making throwaway test certificates in ${vx_demo_certs}"
  VERBATIM)

add_custom_command(OUTPUT ${vx_demo_unsigned}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packages
  COMMAND ${VX_HOST_TOOLS}/vx-pack build $<TARGET_FILE:valmox2-setup> ${vx_demo_unsigned} ${vx_demo_entries}
  DEPENDS valmox2-setup valmox2 valmox2_x64 uninstaller ${vx_demo_files} ${VX_HOST_TOOLS}/vx-pack
  COMMENT "Packing the demo package"
  VERBATIM)

add_custom_command(OUTPUT ${vx_demo_package}
  COMMAND ${VX_HOST_TOOLS}/vx-sign sign --cert ${vx_demo_certs}/norvane.pem --key ${vx_demo_certs}/norvane.key
          --chain ${vx_demo_certs}/ca.pem --name "Valmox 2 Setup" ${vx_demo_unsigned} ${vx_demo_package}
  DEPENDS ${vx_demo_unsigned} ${vx_demo_cert_files} ${VX_HOST_TOOLS}/vx-sign
  COMMENT "Signing the demo package ${vx_demo_package}"
  VERBATIM)
# One target owns the shared inputs, so that the two targets below never make them twice in parallel.
add_custom_target(valmox2-demo-unsigned DEPENDS ${vx_demo_unsigned} ${vx_demo_cert_files})
add_custom_target(valmox2-setup-demo ALL DEPENDS ${vx_demo_package})
add_dependencies(valmox2-setup-demo valmox2-demo-unsigned)

set(vx_test_package_names good unsigned changed-byte other-program-name lowercase-program-name no-program-name
  other-cn other-country lowercase-cn delmarch bad-start-field hidden-archive no-license)
set(vx_test_package_files)
foreach(name ${vx_test_package_names})
  list(APPEND vx_test_package_files ${vx_test_packages_dir}/${name}.exe)
endforeach()
add_custom_command(OUTPUT ${vx_test_package_files}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/make-test-packages.sh $<TARGET_FILE:valmox2-setup> ${vx_test_packages_dir}
          --tools ${VX_HOST_TOOLS} --payload ${vx_demo_bin} --certs ${vx_demo_certs} --base ${vx_demo_unsigned}
  DEPENDS ${vx_demo_unsigned} ${vx_demo_cert_files} ${CMAKE_SOURCE_DIR}/tools/make-test-packages.sh
          ${VX_HOST_TOOLS}/vx-pack ${VX_HOST_TOOLS}/vx-sign ${VX_HOST_TOOLS}/vx-tamper
  COMMENT "Making the test package variants in ${vx_test_packages_dir}"
  VERBATIM)
add_custom_target(valmox2-test-packages ALL DEPENDS ${vx_test_package_files})
add_dependencies(valmox2-test-packages valmox2-demo-unsigned)

# The packages as built: archive entries in order with their bytes, signer and program name, and
# the verdicts that the variants exist to provoke.
add_test(NAME package_demo_contents
  COMMAND ${VX_HOST_TOOLS}/vx-pack verify ${vx_demo_package} ${vx_demo_entries})
add_test(NAME package_test_variants
  COMMAND bash ${CMAKE_SOURCE_DIR}/demo/check-test-packages.sh ${VX_HOST_TOOLS} ${vx_test_packages_dir} ${vx_demo_certs}/ca.pem)
add_test(NAME package_builder_rules
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/pack/check-pack.sh ${VX_HOST_TOOLS} $<TARGET_FILE:valmox2-setup>
          ${vx_demo_package} ${CMAKE_BINARY_DIR}/test-work/package_builder_rules)

# Products: repository with the sale, form input, shared list state, screen,
# row and card, form and sale dialog.
target_sources(trelvo PRIVATE
    facility/products/ProductRepository.h facility/products/ProductRepository.cpp
    facility/products/ProductInput.h facility/products/ProductInput.cpp
    facility/products/ProductListState.h facility/products/ProductListState.cpp
)
# qmltyperegistrar includes the headers of QML types by bare file name.
target_include_directories(trelvo PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(trelvo QML_FILES
    facility/products/ProductsScreen.qml
    facility/products/ProductTile.qml
    facility/products/ProductForm.qml
    facility/products/SellProductDialog.qml
)

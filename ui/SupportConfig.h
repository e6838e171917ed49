// The maker's addresses and the labels of the Support dialog's address buttons: values of the
// build, kept here alone. The stand-ins sit under a domain reserved for examples. The labels are
// macros as well, for the resource script's Support dialog.
#pragma once

#define QS_SUPPORT_ADDRESS_LABEL "support@halverstoke.example"
#define QS_HOME_PAGE_LABEL "www.halverstoke.example"

#ifndef RC_INVOKED
namespace support_config {

// The support e-mail address, and the label of the button that writes to it.
inline constexpr const wchar_t* kSupportAddress = L"support@halverstoke.example";
inline constexpr const wchar_t* kSupportAddressLabel = L"" QS_SUPPORT_ADDRESS_LABEL;
// The maker's home page, and the label of the button that opens it.
inline constexpr const wchar_t* kHomePage = L"https://www.halverstoke.example/";
inline constexpr const wchar_t* kHomePageLabel = L"" QS_HOME_PAGE_LABEL;
// The online shop's page of the product.
inline constexpr const wchar_t* kShopPage = L"https://www.halverstoke.example/shop/quillstream";

}  // namespace support_config
#endif

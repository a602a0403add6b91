#pragma once
// The web and store pages the game opens, kept in one place.
//
// Privacy pages: one per account index 1 to 5 (the consent screen's button
// opens the page of the index it was built with; the title screen's button
// carries index 4). Store pages: the developer's page and the app's own page.
namespace lunetta::links {

inline constexpr const char* kPackageId = "com.quillmoth.lunetta";

inline constexpr const char* kPrivacyPages[5] = {
    "https://www.quillmoth.com/privacy/account-1.html",
    "https://www.quillmoth.com/privacy/account-2.html",
    "https://www.quillmoth.com/privacy/account-3.html",
    "https://www.quillmoth.com/privacy/account-4.html",
    "https://www.quillmoth.com/privacy/account-5.html",
};

// The privacy page of an account index, or null for an index outside 1..5.
inline const char* privacyPage(int accountIndex) {
    return accountIndex >= 1 && accountIndex <= 5 ? kPrivacyPages[accountIndex - 1] : nullptr;
}

// The developer's page in the store.
inline constexpr const char* kMoreGamesPage = "market://search?q=pub:Quillmoth";
// The app's own store page: market scheme, details path, id = the package id.
inline constexpr const char* kRatePage = "market://details?id=com.quillmoth.lunetta";

}  // namespace lunetta::links

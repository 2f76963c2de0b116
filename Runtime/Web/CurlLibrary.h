#pragma once

#include <curl/curl.h>

// libcurl, and the dozens of libraries under it (TLS, Kerberos, LDAP, ...),
// load with the first download instead of with the player: most runs never
// download anything, and loading them all costs start-up a good part of its
// dynamic linking. Every libcurl call of the downloads goes through this
// table.
struct CurlLibrary
{
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_free) free;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_set) url_set;
};

// Loads libcurl on first use (once, from any thread). When it cannot be
// loaded, the error is logged once and the table's functions fail as libcurl
// does when it cannot start: no handle, no list, a failed init, with the
// reason as the error text.
const CurlLibrary& GetCurlLibrary();

// Whether libcurl itself was loaded (false: the failing table).
bool IsCurlLibraryLoaded();

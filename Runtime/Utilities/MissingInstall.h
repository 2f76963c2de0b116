#pragma once

// A hook table that is missing although what would fill it exists (its class
// is registered, one of its components is live): the host forgot an install,
// and the caller would silently do less. The caller reports it here, naming
// the install and what goes undone; each install is reported once.
void ReportMissingInstall(const char* install, const char* effect);

// Forgets what was reported, so that a test sees the next report again.
void ResetMissingInstallReports();

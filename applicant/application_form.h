// The two-page application forms of the three kinds.
#pragma once
#include "app_record.h"

// Leads the applicant through both pages and saves the .APP file after the last answer,
// or returns at once when Escape abandons the form.
void RunApplicationForm(AppKind kind);

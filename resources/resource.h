// Identifiers shared by the resource script and the code.
#pragma once

// The settings dialog and its controls; the labels have no identifier (-1).
#define IDD_DISSOLVE_SETTINGS 2000
#define IDC_BLOCK_SIZE 4002
#define IDC_DELAY 4003
#define IDC_SPIN_BLOCK_SIZE 4004
#define IDC_SPIN_DELAY 4005

#pragma once

// The forms in which rows of host names are written: domfalke-cli's --format, and the window's saved lists (csv).
enum class RowFormat
{
    Text,
    Csv,
    Json,
    Ndjson,
};

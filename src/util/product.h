#pragma once

#include "productversion.h"

#include <QString>

// Fixed facts about the product and its maker.
inline const QString kProductName = QStringLiteral("Domfalke");
inline const QString kProductTag = QStringLiteral("dfk");
inline const QString kProductDescription = QStringLiteral("Findet freie Domain-Namen nach Ihren Vorgaben");

inline const QString kOrganizationName = QStringLiteral("Quarkwerk Software");

// The maker's web host is this stem followed by ".de"; the order script lives there.
inline const QString kMakerHostStem = QStringLiteral("www.quarkwerk");
inline const QString kMakerSite = kMakerHostStem + QStringLiteral(".de");
inline const QString kSupportMailAddress = QStringLiteral("support@quarkwerk.de");

#pragma once

#include "features/platform/data/PlatformCompany.h"
#include "core/widgets/PaintedRows.h"

#include <vector>

namespace kivo {

class LogoCache;
class ProviderContainer;

// The companies list: one framed tile per company (logo 40, name, code and people, a chevron);
// a click on a tile opens it.
class CompanyTiles : public PaintedRows
{
    Q_OBJECT
public:
    static constexpr int tileHeight = 72;
    static constexpr int gap = 8;

    explicit CompanyTiles(ProviderContainer &container, QWidget *parent = nullptr);

    void setCompanies(std::vector<PlatformCompany> companies);
    const std::vector<PlatformCompany> &companies() const { return m_companies; }
    LogoCache *logos() const { return m_logos; }

    // "1 persona", else the number and " personas".
    static QString peopleText(qint64 members);
    // The code, " · " and the people.
    static QString detailLine(const PlatformCompany &company);

    int rowHeight(int row, int width) const override;
    void paintRow(QPainter &p, const QRect &rect, int row) const override;
    std::vector<Zone> zones(int row, int width) const override;

signals:
    void openRequested(const PlatformCompany &company);

private:
    std::vector<PlatformCompany> m_companies;
    LogoCache *m_logos;
};

} // namespace kivo

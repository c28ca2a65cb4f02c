#pragma once

#include "core/kit/ContainerLink.h"
#include "features/platform/data/PlatformCompany.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace kivo {

class AddActionButton;
class CompanyDetailScreen;
class CompanyTiles;
class MascotEmptyState;
class ScreenError;
class ScreenLoading;

// The client companies: the list with "Nueva empresa", and a company's page pushed over it as a
// full page (this screen holds its own page stack; the back button pops it).
class CompaniesScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Body { loading, failed, empty, list };

    explicit CompaniesScreen(ProviderContainer &container, QWidget *parent = nullptr);

    static const QString loadFailureText; // "No se pudieron cargar las empresas."

    Body body() const;
    AddActionButton *createButton() const { return m_create; }
    CompanyTiles *tiles() const { return m_tiles; }
    ScreenError *errorView() const { return m_error; }
    MascotEmptyState *emptyState() const { return m_empty; }
    // The company page on top, or nullptr while the list shows.
    CompanyDetailScreen *detail() const { return m_detail; }

    void create();
    void open(const PlatformCompany &company);
    void closeDetail();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow(const AsyncValue<std::vector<PlatformCompany>> &state);

    ContainerLink m_link;
    QStackedWidget *m_pages;
    QWidget *m_listPage;
    QVBoxLayout *m_column;
    AddActionButton *m_create;
    QStackedWidget *m_stack;
    ScreenLoading *m_loading;
    QWidget *m_errorBox;
    ScreenError *m_error = nullptr;
    MascotEmptyState *m_empty;
    CompanyTiles *m_tiles;
    QPointer<CompanyDetailScreen> m_detail;
};

} // namespace kivo

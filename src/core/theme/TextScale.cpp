/*
 * Keeps the text factor as a dynamic widget property, so a whole subtree follows the value set on
 * its root.
 */
#include "core/theme/TextScale.h"

#include <QVariant>
#include <QWidget>

namespace kivo {

double textScaleFactor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property("kivoTextScale");
        // Zero, negative or non-numeric values are skipped and the search goes on at the parent.
        if (v.isValid() && v.toDouble() > 0)
            return v.toDouble();
    }
    return 1.0;
}

void setTextScaleFactor(QWidget *root, double factor)
{
    root->setProperty("kivoTextScale", factor);
}

} // namespace kivo

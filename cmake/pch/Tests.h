// The product's common headers and the test frameworks', for test and benchmark programs.
#pragma once

#include "Product.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

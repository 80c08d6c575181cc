/*
 * Starts the sockets with and without a version record, then opens a TCP socket to prove them
 * usable.
 */
#include <gtest/gtest.h>

#include "afx/CAsyncSocket.h"

TEST(AfxSocketInit, StartsTheSocketsAndReportsTheVersion)
{
  WSADATA data{};
  ASSERT_TRUE(AfxSocketInit(&data));
  EXPECT_EQ(data.wVersion & 0xFF, 1);
  EXPECT_TRUE(AfxSocketInit());
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_NE(s, INVALID_SOCKET);
  closesocket(s);
}

// Stand-in for CxImageDraw.cpp while no GDI library is built: the image draws nothing.
#include "image/CxImage.h"

void CxImage::ReleaseDrawCache() const {}
BOOL CxImage::Draw(HDC, const RECT&, const RECT*) const { return FALSE; }
BOOL CxImage::Draw(HDC, LONG, LONG, LONG, LONG, const RECT*) const { return FALSE; }
BOOL CxImage::CreateFromHBITMAP(HBITMAP) { return FALSE; }
HBITMAP CxImage::MakeBitmap(HDC) const { return NULL; }

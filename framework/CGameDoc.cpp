/*
 * Registers both classes for creation by run-time class; their overrides do nothing or defer to
 * the base.
 */
#include "framework/CGameDoc.h"

IMPLEMENT_DYNCREATE(CGameDoc, CDocument)
IMPLEMENT_DYNCREATE(CGameView, CView)

void CGameDoc::Serialize(CArchive&) {}

BOOL CGameDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

BOOL CGameView::PreCreateWindow(CREATESTRUCT& cs) { return CView::PreCreateWindow(cs); }

void CGameView::OnDraw(CDC*) {}

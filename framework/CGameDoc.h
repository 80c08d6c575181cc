// CGameDoc and CGameView: the document and the view that the single-document template needs.
// The main frame builds its own panes in a splitter, so neither holds or shows anything.
#pragma once

#include "afx/CDocument.h"
#include "afx/CView.h"

class CGameDoc : public CDocument {
  DECLARE_DYNCREATE(CGameDoc)

public:
  CGameDoc() = default;
  void Serialize(CArchive& ar) override;
  BOOL OnNewDocument() override;
};

class CGameView : public CView {
  DECLARE_DYNCREATE(CGameView)

public:
  CGameView() = default;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC* pDC) override;
};

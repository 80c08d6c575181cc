/*
 * Keeps documents, their views and the templates that create them in step. A template makes a
 * document, then a frame whose view joins the document; the manager owns the templates and starts
 * this from OnFileNew. Closing runs the other way: destroying frames removes views, and a document
 * with m_bAutoDelete set deletes itself once its last view has left. Code that may remove the last
 * view must therefore not touch the document afterwards, unless it has switched that flag off
 * first.
 */
#include <algorithm>
#include <cstring>

#include "afx/afxwin.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

namespace {

// Positions are 1-based indexes, so NULL ends a walk.
POSITION position_of(size_t index) { return reinterpret_cast<POSITION>(index + 1); }
// A NULL position wraps to the largest size_t, which the callers' bounds check turns into a null
// result.
size_t index_of(POSITION pos) { return reinterpret_cast<size_t>(pos) - 1; }

}  // namespace

// ---- CDocument ----

CDocument::~CDocument()
{
  // The views are not deleted, only unlinked, so none keeps a pointer to the dead document.
  for (CView* pView : m_viewList)
    pView->m_pDocument = nullptr;
  m_viewList.clear();
  if (m_pDocTemplate != nullptr)
    m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
  m_strTitle = lpszTitle ? lpszTitle : "";
  UpdateFrameCounts();
}

void CDocument::AddView(CView* pView)
{
  // A view belongs to one document at a time; remove it from the old one first.
  ASSERT(pView->m_pDocument == nullptr);
  m_viewList.push_back(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
  auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
  if (it == m_viewList.end())
    return;
  m_viewList.erase(it);
  pView->m_pDocument = nullptr;
  // May delete this document when the last view has gone, so it has to stay the last statement.
  OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.empty() ? nullptr : position_of(0); }

CView* CDocument::GetNextView(POSITION& rPosition) const
{
  // With two views, position 1 gives the first view and moves to 2; position 2 gives the second
  // and becomes NULL. Positions are indexes, so removing a view during a walk shifts the later
  // ones.
  size_t index = index_of(rPosition);
  if (index >= m_viewList.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  rPosition = index + 1 < m_viewList.size() ? position_of(index + 1) : nullptr;
  return m_viewList[index];
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
  std::vector<CView*> views = m_viewList;  // a view may leave while it updates
  // Each copied pointer is looked up again in the live list before use, since an earlier update
  // may have removed that view. The sender is skipped; a null sender updates them all.
  for (CView* pView : views)
    if (pView != pSender && std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
      pView->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument()
{
  // A single document is reused for a new one, so old contents, path and modified flag must be
  // cleared.
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument()
{
  // The document stays while its frames go.
  BOOL bAutoDelete = m_bAutoDelete;
  // Destroying a frame removes its views, and the last RemoveView would otherwise come back here
  // through OnChangedViewList and delete the document in the middle of the loop.
  m_bAutoDelete = FALSE;
  while (!m_viewList.empty()) {
    // Each pass removes at least this view, so the loop ends. After the frame has been destroyed
    // the pointer is only compared, because the view itself may be gone.
    CView* pView = m_viewList.front();
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame != nullptr) {
      PreCloseFrame(pFrame);
      pFrame->DestroyWindow();
    }
    // A view without a frame, or one that outlived its frame, leaves the document here.
    if (!m_viewList.empty() && m_viewList.front() == pView)
      RemoveView(pView);
  }
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  if (m_bAutoDelete)
    delete this;
}

// Runs for each new document and again on closing, so an override must cope with a document that
// is already empty.
void CDocument::DeleteContents() {}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg)
{
  // Only the last frame showing the document asks to save it.
  for (CView* pView : m_viewList) {
    CFrameWnd* pFrame = pView->GetParentFrame();
    if (pFrame != nullptr && pFrame != pFrameArg)
      return TRUE;
  }
  return SaveModified();
}

// An override returns FALSE to cancel; that stops a frame from closing and the single document
// from being reused.
BOOL CDocument::SaveModified() { return TRUE; }
void CDocument::PreCloseFrame(CFrameWnd*) {}

void CDocument::OnChangedViewList()
{
  // A document left without views goes, when it may.
  if (m_viewList.empty() && m_bAutoDelete) {
    OnCloseDocument();
    // OnCloseDocument has deleted this object, so no member may be read from here on.
    return;
  }
  UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
  // A frame with several views is visited more than once; OnUpdateFrameTitle sets the text only if
  // it differs.
  for (CView* pView : m_viewList)
    if (CFrameWnd* pFrame = pView->GetParentFrame(); pFrame != nullptr && pFrame->m_hWnd != NULL)
      pFrame->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CDocTemplate ----

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
  LoadTemplate();
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
  char text[512] = {};
  // Without a string resource the parts stay empty, and GetDocString returns FALSE for each of
  // them.
  if (::LoadStringA(AfxGetResourceHandle(), m_nIDResource, text, sizeof text) > 0)
    m_strDocStrings = text;
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
  // The string resource holds the parts separated by '\n'.
  rString.Empty();
  const char* p = m_strDocStrings;
  // Skips one '\n' per index: for "App\nDoc\nType", index 1 stops at "Doc". Too few parts gives
  // FALSE.
  for (int i = 0; i < (int)index; ++i) {
    p = strchr(p, '\n');
    if (p == nullptr)
      return FALSE;
    ++p;
  }
  const char* end = strchr(p, '\n');
  rString = end ? CString(p, (int)(end - p)) : CString(p);
  // A part that is present but empty also counts as missing.
  return !rString.IsEmpty();
}

CDocument* CDocTemplate::CreateNewDocument()
{
  if (m_pDocClass == nullptr)
    return nullptr;
  CObject* object = m_pDocClass->CreateObject();
  if (object == nullptr)
    return nullptr;
  // The cast is unchecked: the class given to the template must derive from CDocument.
  auto* pDocument = static_cast<CDocument*>(object);
  AddDocument(pDocument);
  return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
  // A local is enough, because the window's WM_CREATE handling reads it before LoadFrame returns.
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  if (m_pFrameClass == nullptr)
    return nullptr;
  CObject* object = m_pFrameClass->CreateObject();
  if (object == nullptr)
    return nullptr;
  auto* pFrame = static_cast<CFrameWnd*>(object);
  // A frame that fails to load has deleted itself.
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, NULL, &context))
    return nullptr;
  return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
  ASSERT(pDoc->m_pDocTemplate == nullptr);
  pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
  if (pDoc->m_pDocTemplate == this)
    pDoc->m_pDocTemplate = nullptr;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
  // Collected first, because closing a document can delete it and change what the template lists.
  std::vector<CDocument*> docs;
  for (POSITION pos = GetFirstDocPosition(); pos != nullptr;)
    docs.push_back(GetNextDoc(pos));
  for (CDocument* pDoc : docs)
    pDoc->OnCloseDocument();
}

// ---- CSingleDocTemplate ----

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
  // A document still open at the very end goes with its template.
  if (m_pOnlyDoc != nullptr) {
    CDocument* pDoc = m_pOnlyDoc;
    // Unlinked before the delete, so the document's destructor does not call back into a template
    // that is being destroyed.
    RemoveDocument(pDoc);
    delete pDoc;
  }
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
  ASSERT(m_pOnlyDoc == nullptr);
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc)
    m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const { return m_pOnlyDoc ? position_of(0) : nullptr; }

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
  // Only the first position yields the document, and the position is cleared either way, so the
  // walk ends after one step.
  CDocument* pDoc = rPos == position_of(0) ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return pDoc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
  CString title;
  // Falls back to a fixed "untitled" text when the resource names no document.
  if (!GetDocString(title, docName) || title.IsEmpty())
    title = "无标题";
  pDocument->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
  // Files are not opened here; only the new-document path exists.
  if (lpszPathName != NULL)
    return nullptr;
  CDocument* pDocument = nullptr;
  CFrameWnd* pFrame = nullptr;
  BOOL bCreated = FALSE;
  if (m_pOnlyDoc != nullptr) {
    // The one document is reused in its frame.
    pDocument = m_pOnlyDoc;
    // A refusal leaves the current document and its frame as they were.
    if (!pDocument->SaveModified())
      return nullptr;
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != nullptr && pMain->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
      pFrame = static_cast<CFrameWnd*>(pMain);
  } else {
    pDocument = CreateNewDocument();
    if (pDocument == nullptr)
      return nullptr;
    bCreated = TRUE;
  }
  if (pFrame == nullptr) {
    // The document stays while its frame is made, even if a view fails.
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    // If the frame fails, its view may leave the document and make it delete itself while
    // pDocument is still in use below.
    pDocument->m_bAutoDelete = FALSE;
    pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (pFrame == nullptr) {
      // Only a document made by this call is deleted; a reused one stays with the template.
      if (bCreated)
        delete pDocument;
      return nullptr;
    }
  }
  SetDefaultTitle(pDocument);
  if (!bMakeVisible)
    pDocument->m_bEmbedded = TRUE;
  // Runs before InitialUpdateFrame, so the views' first update sees an initialised document.
  if (!pDocument->OnNewDocument()) {
    if (bCreated)
      pFrame->DestroyWindow();
    return nullptr;
  }
  CWinThread* pThread = AfxGetThread();
  // Must come before InitialUpdateFrame, which applies the program's start-up show command only to
  // the main window.
  if (bCreated && pThread != nullptr && pThread->m_pMainWnd == nullptr)
    pThread->m_pMainWnd = pFrame;
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

// ---- CDocManager ----

CDocManager::~CDocManager()
{
  // The manager owns its templates. AddDocTemplate ignores duplicates, which would otherwise be
  // deleted twice here.
  for (CDocTemplate* pTemplate : m_templateList)
    delete pTemplate;
  m_templateList.clear();
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
  if (pTemplate != nullptr &&
      std::find(m_templateList.begin(), m_templateList.end(), pTemplate) == m_templateList.end())
    m_templateList.push_back(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const { return m_templateList.empty() ? nullptr : position_of(0); }

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const
{
  size_t index = index_of(pos);
  if (index >= m_templateList.size()) {
    pos = nullptr;
    return nullptr;
  }
  pos = index + 1 < m_templateList.size() ? position_of(index + 1) : nullptr;
  return m_templateList[index];
}

void CDocManager::OnFileNew()
{
  // With several templates the original asks which one; the first serves here.
  if (m_templateList.empty())
    return;
  m_templateList.front()->OpenDocumentFile(NULL);
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
  for (CDocTemplate* pTemplate : m_templateList)
    pTemplate->CloseAllDocuments(bEndSession);
}

BOOL CDocManager::SaveAllModified()
{
  for (CDocTemplate* pTemplate : m_templateList) {
    POSITION pos = pTemplate->GetFirstDocPosition();
    while (pos != nullptr) {
      CDocument* pDoc = pTemplate->GetNextDoc(pos);
      // The first refusal stops the walk; documents saved before it stay saved.
      if (pDoc->IsModified() && !pDoc->SaveModified())
        return FALSE;
    }
  }
  return TRUE;
}

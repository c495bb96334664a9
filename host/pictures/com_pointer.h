// An owned COM interface pointer, released when it goes.
#pragma once

template <class T> class CComPointer
{
  public:
    CComPointer() : m_p(nullptr) {}
    ~CComPointer()
    {
        Release();
    }
    CComPointer(const CComPointer&) = delete;
    CComPointer& operator=(const CComPointer&) = delete;

    T* Get() const
    {
        return m_p;
    }
    T* operator->() const
    {
        return m_p;
    }
    // For calls that hand out a new reference.
    T** Receive()
    {
        Release();
        return &m_p;
    }
    void Release()
    {
        if (m_p != nullptr)
            m_p->Release();
        m_p = nullptr;
    }

  private:
    T* m_p;
};
